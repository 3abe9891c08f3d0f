// Small tour of what the libraries can do so far; it grows into the phrase render of the host.
#include "zel/txt/out/Print.h"
#include "zel/txt/out/PrintNa.h"

#include <cfenv>
#include <cfloat>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1)
    {
        const bool help_flag =
            std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
        std::fputs("usage: tvx-demo\n"
                   "Prints a short tour of the libraries: compiler, CPU features, the formatter.\n",
                   help_flag ? stdout : stderr);
        return help_flag ? 0 : 2;
    }
    std::printf("Tessaron VX demo\n");
    std::printf("  compiler: %s\n", __VERSION__);
    std::printf("  SSE2: %s\n", __builtin_cpu_supports("sse2") ? "yes" : "no");
    std::printf("  float evaluation method: %d, rounding to nearest: %s\n", FLT_EVAL_METHOD,
                std::fegetround() == FE_TONEAREST ? "yes" : "no");

    // The formatter with numbered placeholders, as every log line is built.
    char                   buf[1024];
    zel::txt::out::PrintNa line(buf, 1023);
    line.print("  formatter: %2% voices, %1% programs, tempo %3p2% BPM, id %4X%")
        .arg(12)
        .arg(32)
        .arg(120.0)
        .arg(0x56544F43);
    std::printf("%s\n", buf);
    line.print("  exact floats: %1%, %2e%, %3p16%, %4%")
        .arg(0.1)
        .arg(12345.678)
        .arg(1.0 / 3)
        .arg(DBL_MAX);
    std::printf("%s\n", buf);
    zel::txt::out::Print table;
    table.print("  table: [%1m10k%][%2m8rw0s3%][%3m9c%]").arg("Osc 1").arg(12345).arg(-2.5);
    std::printf("%s\n", table.get_str().c_str());
    return 0;
}
