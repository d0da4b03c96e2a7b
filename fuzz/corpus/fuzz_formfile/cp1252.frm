FormFile 1 CodePage=1252
Begin Form f
   Caption = "café"
End
