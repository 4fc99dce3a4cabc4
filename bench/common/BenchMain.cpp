// The start of the benchmark programs that have no start of their own (see BenchMain.h).
#include "BenchMain.h"

int main(int argc, char** argv)
{
    return benchmain::Run(argc, argv);
}
