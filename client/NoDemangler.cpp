#include <cstddef>

// The C++ runtime's default terminate handler prints the demangled name of
// the exception that ended a program, and so links the runtime's whole
// demangler, and the formatted printing it uses, into whatever links the
// runtime: about a third of this DLL. Nothing the DLL runs ever needs it:
// every exported function catches every exception, and nothing else of the
// DLL calls into the host. This definition, linked into the DLL alone, takes
// the demangler's place and declines every name (status -2, "not a name
// under the mangling rules"), so that a terminate handler would print the
// mangled name instead.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the runtime's name
extern "C" char* __cxa_demangle(const char* /*mangledName*/, char* /*buffer*/,
                                std::size_t* /*length*/, int* status) {
    if (status != nullptr) {
        *status = -2;
    }
    return nullptr;
}
