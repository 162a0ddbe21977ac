#pragma once
// The machine as the benchmark report records it: the system's name and release, the processor's
// model name, the installed memory and the GL vendor, renderer and version strings (with a current
// GL context). A value that cannot be read stays empty (or 0).

class c_application_data;

void client_fill_hardware_texts(c_application_data& application);
