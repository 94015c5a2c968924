# Nuke submission plug-in 9.1.1
