<GameFile>
  <PropertyGroup Name="test-scenario" Type="Node" Version="1" />
  <Content ctype="GameProjectContent">
    <Content>
      <ObjectData Name="test-scenario" ctype="NodeObjectData" UserData="{&quot;cancelAction&quot;:&quot;closeCurrentWindow();&quot;}">
        <Size X="1024" Y="768" />
        <Children>
          <AbstractNodeData Name="modalShade" ctype="PanelObjectData" TouchEnable="True" ComboBoxIndex="1" BackColorAlpha="255"><Size X="1024" Y="768" /><SingleColor A="255" R="0" G="0" B="0" /></AbstractNodeData>
        </Children>
      </ObjectData>
    </Content>
  </Content>
</GameFile>
