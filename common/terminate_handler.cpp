// Linked straight into every shipped program (not through a library, so that it
// takes the place of the run-time library's own handler).
//
// The default terminate handler prints the demangled name of the exception,
// which drags the demangler and stdio into a static build: about 77 KB. Every
// operation catches its own failures, so nothing should ever get here; if
// something does, ending the process is all there is to do.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler()
{
    std::abort();
}

}  // namespace __gnu_cxx
