// Placeholder until the engine error table lands.
