/*
 * Hands the command line to RunApplication and returns its exit status.
 */
#include "application.h"

int main(int argc, char** argv) {
    return balohraf::RunApplication(argc, argv);
}
