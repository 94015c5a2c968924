#!/bin/csh
# Vantreo control script
setenv WZ_ROOT ""
setenv WZ_ROOT_INSTALLER ""
"$WZ_ROOT/bin/lx64/wzControl" $*
