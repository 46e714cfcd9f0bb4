#include <cstdio>

int main(int argc, char** argv) {
    std::puts("tabulex: nothing to do yet");
    return 0;
}
