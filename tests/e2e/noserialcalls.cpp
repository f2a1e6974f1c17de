// A shared library that loads but holds none of the serial library's calls.
extern "C" int tw_not_a_serial_library()
{
    return 0;
}
