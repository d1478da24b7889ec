# The Windows side of the build, cross (cmake/mingw-w64.cmake) or native (MSVC, MinGW):
# Winsock for the WebSocket link and the user32 desktop backend.

target_compile_definitions(lumetra_core PUBLIC
    _WIN32_WINNT=0x0A00           # Windows 10, for asio's choice of Winsock calls
    _WEBSOCKETPP_CPP11_THREAD_    # std::thread; otherwise websocketpp asks for Boost.Thread on MinGW
    # No desktop-handle calls (OpenDesktop, SwitchDesktop...): we use none, and winuser.h's
    # OpenDesktop macro would rename platform::OpenDesktop wherever windows.h comes first.
    NODESKTOP)
target_link_libraries(lumetra_core PUBLIC ws2_32 mswsock)

if(CMAKE_CROSSCOMPILING)
    target_link_libraries(lumetra_core PUBLIC cross_header_libraries)
else()
    # vcpkg's toolchain file or MSYS2's prefix puts both in the search path.
    find_path(WEBSOCKETPP_INCLUDE_DIR websocketpp/client.hpp REQUIRED)
    find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
    target_include_directories(lumetra_core SYSTEM PUBLIC ${WEBSOCKETPP_INCLUDE_DIR} ${ASIO_INCLUDE_DIR})
endif()

add_library(lumetra_platform_win32 STATIC src/platform/DesktopWin32.cpp src/platform/DesktopWatcherWin32.cpp)
target_include_directories(lumetra_platform_win32 PUBLIC ${CMAKE_SOURCE_DIR}/src)
# lumetra_core holds the decision on a failed hand-over, which every build tests.
target_link_libraries(lumetra_platform_win32 PUBLIC user32 lumetra_core PRIVATE lumetra_warnings)
