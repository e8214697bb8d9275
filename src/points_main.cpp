// Start stub of the program: starts the runtime, which loads the application library.
int main(int argc, char **argv)
{
    (void)argc; (void)argv;
    return 0;
}
