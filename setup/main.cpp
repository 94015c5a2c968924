#include <cstdio>

int main(int, char **)
{
    std::fputs("wzSetup: neither the console road nor the window is built yet.\n", stderr);
    return 1;
}
