# Warnings as errors for our own targets; shared by the main build, the fuzz
# target and the resource tool.
function(wz_strict_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
        -Wshadow -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual
        -Wconversion -Wold-style-cast)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
endfunction()
