#!/usr/bin/env python3
"""Writes the two example models beside this script: wavenet.nam and lstm.nam.

Synthetic models of our own in the ".nam" JSON format (version 0.5.4): weights drawn from a
seeded generator, neutral metadata, the shapes that public models use. Standard library only;
the same files come out on every run, so the tests' figures taken from them stay fixed.

    python3 tests/data/nam/make_examples.py
"""

import json
import pathlib
import random

HERE = pathlib.Path(__file__).resolve().parent
SEED = 20261215
WEIGHT_SPREAD = 0.5   # standard deviation of the weights
DIGITS = 7            # as single-precision values print

WAVENET_LAYERS = [
    {"input_size": 1, "condition_size": 1, "head_size": 2, "channels": 3, "kernel_size": 3,
     "dilations": [1, 2], "activation": "Tanh", "gated": False, "head_bias": False},
    {"input_size": 3, "condition_size": 1, "head_size": 1, "channels": 2, "kernel_size": 3,
     "dilations": [8], "activation": "Tanh", "gated": False, "head_bias": True},
]
HEAD_SCALE = 0.02     # the last weight of a WaveNet without a head

LSTM_CONFIG = {"input_size": 1, "hidden_size": 3, "num_layers": 1}


def wavenet_weight_count(layers):
    """Weights of the layer arrays in file order, the head scale excluded."""
    count = 0
    for a in layers:
        c, k = a["channels"], a["kernel_size"]
        conv_out = 2 * c if a["gated"] else c
        count += a["input_size"] * c                                        # rechannel
        count += len(a["dilations"]) * (c * conv_out * k + conv_out          # dilated convolution
                                        + a["condition_size"] * conv_out     # condition mix-in
                                        + c * c + c)                         # 1x1
        count += c * a["head_size"] + (a["head_size"] if a["head_bias"] else 0)  # head rechannel
    return count


def lstm_weight_count(config):
    """Weights of an LSTM: per layer the gate matrix and bias, the initial hidden and cell
    state; then the head's weights and bias."""
    count, inputs = 0, config["input_size"]
    hidden = config["hidden_size"]
    for _ in range(config["num_layers"]):
        count += 4 * hidden * (inputs + hidden) + 4 * hidden + 2 * hidden
        inputs = hidden
    return count + hidden + 1


def metadata(name, loudness):
    return {
        "date": {"year": 2026, "month": 1, "day": 1, "hour": 12, "minute": 0, "second": 0},
        "loudness": loudness,
        "gain": 0.25,
        "name": name,
        "gear_type": "amp",
        "tone_type": "clean",
        "input_level_dbu": 18.0,
        "output_level_dbu": 12.0,
    }


def weights(rng, count):
    return [round(rng.gauss(0.0, WEIGHT_SPREAD), DIGITS) for _ in range(count)]


def write(name, document):
    (HERE / name).write_text(json.dumps(document) + "\n", encoding="utf-8")


def main():
    rng = random.Random(SEED)

    wavenet = weights(rng, wavenet_weight_count(WAVENET_LAYERS)) + [HEAD_SCALE]
    assert len(wavenet) == 131
    write("wavenet.nam", {
        "version": "0.5.4",
        "metadata": metadata("Example WaveNet", -18.5),
        "architecture": "WaveNet",
        "config": {"layers": WAVENET_LAYERS, "head": None, "head_scale": HEAD_SCALE},
        "weights": wavenet,
        "sample_rate": 48000,
    })

    lstm = weights(rng, lstm_weight_count(LSTM_CONFIG))
    assert len(lstm) == 70
    write("lstm.nam", {
        "version": "0.5.4",
        "metadata": metadata("Example LSTM", -30.25),
        "architecture": "LSTM",
        "config": LSTM_CONFIG,
        "weights": lstm,
        "sample_rate": 48000,
    })


if __name__ == "__main__":
    main()
