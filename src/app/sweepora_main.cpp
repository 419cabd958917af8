// The windowed application Sweepora: the shell given the product's pages.
#include "pages/product_pages.h"
#include "shell/application.h"

int main(int argc, char** argv) { return shell::applicationMain(argc, argv, pages::productPages()); }
