// Keeps a library whose code is all in its headers a real library.
