/*
 * Hands the command line to runApplication and returns its exit code.
 */
#include "shell/Application.h"

int main(int argc, char **argv)
{
    return tarnwick::runApplication(argc, argv);
}
