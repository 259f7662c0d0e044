"""Simulated caller-ID devices, serial decoys, a local web system and the Wine plumbing they need."""
