#include <cstdio>

int main()
{
    std::puts("ВИЛТАР v1.0: окна программы ещё не готовы.");
    return 0;
}
