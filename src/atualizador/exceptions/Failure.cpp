#include "atualizador/exceptions/Failure.h"

#include <typeinfo>

#if defined(__GNUC__)
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#endif

namespace atualizador::exceptions {

static std::string demangled(const std::type_info& type) {
#if defined(__GNUC__)
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    if (status == 0 && name) return name.get();
#endif
    return type.name();
}

std::string typeNameOf(const std::exception& e) {
    if (auto ours = dynamic_cast<const Failure*>(&e)) return ours->typeName();
    return demangled(typeid(e));
}

std::string describe(const std::exception& e) {
    std::string type = typeNameOf(e);
    std::string message = e.what();
    return message.empty() ? type : type + ": " + message;
}

std::exception_ptr causeOf(const std::exception& e) {
    if (auto ours = dynamic_cast<const Failure*>(&e)) return ours->cause();
    if (auto nested = dynamic_cast<const std::nested_exception*>(&e)) return nested->nested_ptr();
    return nullptr;
}

std::string describeChain(const std::exception_ptr& failure) {
    std::string out;
    std::exception_ptr current = failure;
    for (int depth = 0; current && depth < 32; ++depth) {
        if (depth > 0) out += "\nCaused by: ";
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            out += describe(e);
            if (auto ours = dynamic_cast<const Failure*>(&e)) {
                for (const std::exception_ptr& other : ours->suppressed()) {
                    try {
                        std::rethrow_exception(other);
                    } catch (const std::exception& s) {
                        out += "\nSuppressed: " + describe(s);
                    } catch (...) {
                        out += "\nSuppressed: unknown failure";
                    }
                }
            }
            current = causeOf(e);
        } catch (...) {
            out += "unknown failure";
            current = nullptr;
        }
    }
    return out;
}

}  // namespace atualizador::exceptions
