#include "app/ProgramEntry.h"

int main(int argc, char** argv)
{
    return tavlin::RunProgram(argc, argv);
}
