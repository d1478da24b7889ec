# The host's header-only libraries (websocketpp, asio, nlohmann-json, spdlog, fmt) for the MinGW cross build.
# Passing -I/usr/include would drag glibc's headers in, so a folder of links to just these
# libraries stands in for it. The targets are imported, so the folder is a system include folder
# (-isystem) and the libraries' warnings are not reported as ours.
set(CROSS_HEADERS_DIR ${CMAKE_BINARY_DIR}/cross-headers)
file(MAKE_DIRECTORY ${CROSS_HEADERS_DIR})
foreach(entry websocketpp asio asio.hpp nlohmann spdlog fmt)
    if(NOT EXISTS /usr/include/${entry})
        message(FATAL_ERROR "/usr/include/${entry} is missing: run scripts/install-deps.sh")
    endif()
    file(CREATE_LINK /usr/include/${entry} ${CROSS_HEADERS_DIR}/${entry} SYMBOLIC)
endforeach()

add_library(cross_header_libraries INTERFACE IMPORTED)
set_target_properties(cross_header_libraries PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CROSS_HEADERS_DIR})

# Stands in for what find_package(nlohmann_json) gives a native build.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_LINK_LIBRARIES cross_header_libraries)
