#include "resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function of the global namespace.
static void InitialiseBalohrafResources() {
    Q_INIT_RESOURCE(balohraf);
}

void balohraf::InitialiseResources() {
    InitialiseBalohrafResources();
}
