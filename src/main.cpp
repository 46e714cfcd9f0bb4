#include "app/Tabulex.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    tabulex::TTabulex application;
    return application.Run(arguments);
}
