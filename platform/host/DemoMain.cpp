// Small tour of what the libraries can do so far; it grows into the phrase render of the host.
#include <cfenv>
#include <cfloat>
#include <cstdio>

int main()
{
    std::printf("Tessaron VX demo\n");
    std::printf("  compiler: %s\n", __VERSION__);
    std::printf("  SSE2: %s\n", __builtin_cpu_supports("sse2") ? "yes" : "no");
    std::printf("  float evaluation method: %d, rounding to nearest: %s\n", FLT_EVAL_METHOD,
                std::fegetround() == FE_TONEAREST ? "yes" : "no");
    return 0;
}
