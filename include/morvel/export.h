// Export macros of the Morvel libraries. Every library is built with hidden
// visibility and exports only what its public headers mark with its macro.
// The mark is the same on both sides of the boundary so that classes,
// vtables and exception type information stay one across the libraries.
#pragma once

#define MORVEL_CORE_API __attribute__((visibility("default")))
#define MORVEL_GL_API __attribute__((visibility("default")))
#define MORVEL_BASE_API __attribute__((visibility("default")))
#define MORVEL_PLATFORM_API __attribute__((visibility("default")))
#define MORVEL_DISP_API __attribute__((visibility("default")))
