#include "media/AllocatorPools.h"
#include "shell/Application.h"

int main(int argc, char **argv)
{
    // Before any thread: the pools are made as threads first allocate.
    tarnwick::media::capAllocatorPools();
    return tarnwick::shell::runApplication(argc, argv);
}
