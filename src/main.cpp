#include <string>
#include <vector>

#include "app/Tabulex.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    tabulex::TTabulex application;
    return application.Run(arguments);
}
