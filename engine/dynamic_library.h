// A shared library opened with dlopen when first needed, its functions found by name. Each
// file is opened once per process and never closed (the libraries opened this way keep
// threads and exit handlers of their own); a failure is kept too, so it is said the same way
// every time it is asked for.
#pragma once

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

namespace engine {

// `Functions` is a struct of function pointers; `eachFunction(functions, visit)` calls
// visit(name, pointer) for each of them. `ready(functions, why)`, run once every function
// is found, may refuse the library with a reason (a failed initialisation, say).
template <class Functions, class EachFunction, class Ready>
const Functions* openDynamicLibrary(const std::string& file, std::string& why, EachFunction eachFunction, Ready ready) {
    struct Opened {
        std::unique_ptr<Functions> functions;
        std::string why;
    };
    const auto openNow = [&]() {
        Opened result;
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = dlerror();
            result.why = std::string("cannot load ") + file + " (" + (error ? error : "unknown error") + ")";
            return result;
        }
        auto functions = std::make_unique<Functions>();
        std::string missing;
        eachFunction(*functions, [&](const char* name, auto& function) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            if (!function && missing.empty()) missing = name;
        });
        if (!missing.empty()) {
            result.why = file + " has no function " + missing;
            return result;
        }
        if (!ready(*functions, result.why)) return result;
        result.functions = std::move(functions);
        return result;
    };
    // One cache per caller (each call site's lambdas make it its own instantiation).
    static std::mutex mutex;
    static auto* opened = new std::map<std::string, Opened>();  // lives for the process
    std::lock_guard<std::mutex> lock(mutex);
    auto found = opened->find(file);
    if (found == opened->end()) found = opened->emplace(file, openNow()).first;
    why = found->second.why;
    return found->second.functions.get();
}

}  // namespace engine
