// The windowed application Sweepora.
#include "shell/application.h"

int main(int argc, char** argv) { return shell::applicationMain(argc, argv); }
