// Placeholder translation unit until the JSON core lands.
