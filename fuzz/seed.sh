#!/usr/bin/env bash
# Fills FOLDER/<target>/ with the seed inputs of each fuzz target: the hand-written ones of
# fuzz/seeds, the example requests, the built-in documents and the documents the program writes
# itself (lumora_fuzz_seeds of the fuzz build). Usage: fuzz/seed.sh BUILD_FOLDER FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
out=$2
mkdir -p "$out"
cp -r "$root/fuzz/seeds/." "$out/"
cp "$root"/examples/*.request.json "$out/run_json/"
mkdir -p "$out/explore_document"
cp "$root"/examples/explore/*.json "$out/explore_document/"
cp "$root"/spectrum_lumora/data/*.json "$out/asset_parse/"
cp "$root/spectrum_io/data/ingan_baseline_20ma.json" "$out/baseline/"
mkdir -p "$out"/{run_json,asset_parse,baseline,document,judge_text,generated}
"$build/fuzz/lumora_fuzz_seeds" "$out/generated"
mv "$out/generated/document_530nm_10ma.json" "$out/document/"
mv "$out/generated/judge_default_white.json" "$out/judge_text/"
rmdir "$out/generated"
