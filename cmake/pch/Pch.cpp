// The precompiled headers are made as part of this otherwise empty library.
