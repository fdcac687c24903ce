"""The demo courseware server: HTTP API, pages, packages and push service."""
