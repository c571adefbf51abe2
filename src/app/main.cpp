#include <cstdio>

int main()
{
    std::fputs("tabvault: no command yet\n", stderr);
    return 2;
}
