// Helpers for tests that draw: rendering components to PNG under Xvfb.
