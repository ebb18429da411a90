#pragma once

// A class a generated concept may derive from: the toolkit's public classes
// and the classes of the Qt modules the toolkit's package finds, each with
// what the generated code needs to use it.
struct zebConceptKnownClass
{
    const char *name;
    const char *include; // the include's argument, with its brackets
    const char *target;  // the imported CMake target that provides it
    const char *bases;   // its direct bases, comma-separated
};

// Generated from the headers when the program is built; ends with an all-null entry.
extern const zebConceptKnownClass zebConceptKnownClasses[];
