# The hardening Debian builds its packages with, for the release build (the one the package is
# made from): checked variants of the C library's buffer functions, stack protection, and a
# relocation table that is resolved at start and then made read-only. The debug and sanitizer
# builds stay without them (fortification needs optimisation and gets in the sanitizers' way);
# builds for other systems (WebAssembly) have no ELF loader to harden.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    add_compile_definitions($<$<CONFIG:Release>:_FORTIFY_SOURCE=2>)
    add_compile_options($<$<CONFIG:Release>:-fstack-protector-strong>)
    add_link_options($<$<CONFIG:Release>:LINKER:-z,relro,-z,now>)
endif()
