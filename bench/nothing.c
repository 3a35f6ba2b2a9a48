/* A program that does nothing: the floor of any program's start-up on this machine. */
int main(void) { return 0; }
