// The program entry: one run of the generator (run.cpp), which ends the process itself.
#include "driver/driver.h"

int main(int argc, char **argv) {
    run_generator(argc, argv);
}
