// balohraf's own start-up, ending after the first paint of its window.
#include "Unit1.h"
#include "application.h"
#include "first_paint.h"

int main(int argc, char** argv) {
    return balohraf::RunApplication(argc, argv,
                                    [](balohraf::TForm1& form) { new QuitAfterFirstPaint(&form); });
}
