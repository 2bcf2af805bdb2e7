# The hardening that Debian builds its packages with, for the program's own
# code: buffer checks on the C library's copying and I/O calls (these need an
# optimised build, and the sanitizers check more and do not mix with them), a
# canary on stacks that hold arrays, and relocations made read-only once the
# program is loaded, which needs every symbol bound at start-up.
#
# Only for Linux: the options are the GNU toolchain's for ELF.

function(quipz_hardening target)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
  endif()
  if(NOT QUIPZ_SANITIZE AND NOT QUIPZ_FUZZ)
    # Undefined first, so that a toolchain that already sets a level does
    # not make the redefinition a warning. Level 3 also checks copies whose
    # size is known only when the program runs.
    target_compile_options(${target} PRIVATE
                           $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3>)
  endif()
  target_compile_options(${target} PRIVATE -fstack-protector-strong)
  target_link_options(${target} PRIVATE LINKER:-z,relro,-z,now)
endfunction()
