# Maya submission plug-in 9.1.1
print("submit")
