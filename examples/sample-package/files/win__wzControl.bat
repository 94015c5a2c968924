@echo off
rem Vantreo control script
set "WZ_ROOT="
set "WZ_ROOT_INSTALLER="
"%WZ_ROOT%\bin\win64\wzControl.exe" %*
