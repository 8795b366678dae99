KELVO [Title: "The desktop on the examples folder"]
desktop/folder to-file get-env "KELVO_EXAMPLES"
