# Maya submission plug-in 9.1.0
print("submit")
