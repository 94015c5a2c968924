# Warnings as errors for our own targets; shared by the main build, the fuzz
# target and the resource tool.
function(wz_strict_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
