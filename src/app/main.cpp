/*
 * Hands the command line to start_app, which never returns.
 */
#include "app/start_app.hpp"

int main(int argc, char** argv) { vantrel::start_app(argc, argv); }
