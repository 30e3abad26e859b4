from .provider import main

raise SystemExit(main())
