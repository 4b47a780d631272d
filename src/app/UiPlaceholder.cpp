// The UI library needs at least one source until the windows arrive.
