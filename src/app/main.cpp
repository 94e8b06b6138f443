// The tavlin executable: everything happens in RunProgram.
#include "app/ProgramEntry.h"

int main(int argc, char** argv)
{
    return tavlin::RunProgram(argc, argv);
}
