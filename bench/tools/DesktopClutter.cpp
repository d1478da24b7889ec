// Other applications' windows for the side-by-side run: COUNT top-level windows with classes and
// titles, a quarter of them unmapped, kept until standard input closes.
// usage: desktop-clutter COUNT   (prints "ready" once the server has made them all)

#include <cstdlib>
#include <iostream>
#include <string>

#include "X11TestWindows.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: desktop-clutter COUNT\n";
        return 2;
    }
    const int count = std::atoi(argv[1]);
    X11TestWindows windows;
    for (int i = 0; i < count; ++i) {
        const auto window = windows.Create(i % 4 != 0);
        const std::string name = "app" + std::to_string(i);
        windows.SetWmClass(window, name + '\0' + "App" + std::to_string(i) + '\0');
        windows.SetNetWmName(window, "Document " + std::to_string(i) + " - " + name);
    }
    windows.Sync();
    std::cout << "ready" << std::endl;
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
    return 0;
}
