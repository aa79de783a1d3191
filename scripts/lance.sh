#!/usr/bin/env bash
set -euo pipefail
exec "$1/window/dorvane-feries" "$(date +%Y)"
